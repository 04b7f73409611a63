// The account and small dialogs on the main window: the runners that open each dialog over its
// model (rf::RunDialog), and the commands of the menus and buttons that open them.
#pragma once

class CMainFrame;

// Registers the dialogs' runners; callable before the start-up (and more than once).
void RegisterShellDialogs();

// The commands on the window: Tell Others (File and Help menus, the Tell Others button), Change
// Password, Change User Information, Network Connections, Roomfinch Tips and About.
void RegisterShellDialogCommands(CMainFrame& frame);
