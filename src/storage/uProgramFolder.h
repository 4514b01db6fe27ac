#pragma once
// The program folder: where skins/, music/ and sfx.dat are. In the build tree that is the
// build's data folder, once installed <prefix>/share/zumvo/; a folder next to the
// executable that holds the data comes first, so a copied or relocated program finds its
// own. Folder names end with "/".
#include <string>

namespace kep {

// The running executable's folder; empty when the system does not say.
std::string ExecutableFolder();
// Whether folder holds program data: sfx.dat, or a music or skins folder.
bool HoldsProgramData(const std::string& folder);
// The first of: the executable's folder, "../share/zumvo/" beside it, the build tree's
// data folder, that holds program data; else the install folder.
std::string ChooseProgramDataFolder(const std::string& executableFolder,
                                    const std::string& buildDataFolder,
                                    const std::string& installDataFolder);
// ChooseProgramDataFolder with this executable and the folders the build configured.
std::string ProgramDataFolder();
// The bare name when the working directory holds a file of that name, else the program
// folder's copy.
std::string WorkingOrProgramFile(const std::string& name);

}  // namespace kep
