// Fuzzes the reading of the settings file: whatever the bytes, loading ends without a fault, and
// the settings saved afterwards have the length of their layout.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/File.h"
#include "platform/Folders.h"
#include "foundation/SecretStore.h"
#include "shell/RoomfinchDlg.h"
#include "shell/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One private folder for the run, removed at exit; no keyring is ever asked.
    static const struct Folder {
        Folder() : path(rf::MakePrivateTempFolder()) { rf::SetSecrets(std::make_unique<rf::MemorySecretStore>()); }
        ~Folder() { rf::RemoveTree(path); }
        std::string path;
    } run;
    const std::string& folder = run.path;
    if (folder.empty()) std::abort();
    std::ofstream(SettingsFilePath(folder), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    CRoomfinchDlg dlg;
    dlg.m_strFolder = folder;
    bool head = dlg.LoadSettings();
    if (head && size < kSettingsHeadSize) std::abort();
    if (!dlg.SaveSettings()) std::abort();

    CMemFile block;
    dlg.ShownMessages.Save(&block);
    std::ifstream saved(SettingsFilePath(folder), std::ios::binary | std::ios::ate);
    const std::size_t expected =
        1098 + 16 * dlg.TravelSites.GetCount() + 8 * dlg.SavedUseHotel.GetCount() + (block.Data().size() - 4);
    if (static_cast<std::size_t>(saved.tellg()) != expected) std::abort();
    CRoomfinchDlg back;
    back.m_strFolder = folder;
    if (!back.LoadSettings()) std::abort();
    return 0;
}
