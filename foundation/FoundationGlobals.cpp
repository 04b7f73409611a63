/*
 * Defines the shared settings: tracing off, session 0, folder empty.
 */
#include "foundation/FoundationGlobals.h"

bool g_bStartupTrace = false;
int g_nSessionLogId = 0;
std::string g_strProgramFolder;
