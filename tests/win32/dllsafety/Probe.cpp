// Loads one library the way its first argument says and exits with 0 when the
// load succeeded: the planting test's reference for what a program without the
// protection gets, and for each of the protection's pieces on its own.
//   probe bare|restricted|system|afterbare|bypath <library name>
#include "ui/SystemLibrary.h"

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string how = argv[1];
    const char* name = argv[2];
    ui::UniqueLibrary library;
    if (how == "bare") {
        library.reset(::LoadLibraryA(name));
    } else if (how == "restricted") {
        ui::RestrictDllSearchToSystem();
        library.reset(::LoadLibraryA(name));
    } else if (how == "system") {
        library = ui::LoadSystemLibrary(name);
    } else if (how == "afterbare") {
        // A copy from beside the program already in memory must not be handed back.
        ui::UniqueLibrary planted(::LoadLibraryA(name));
        library = ui::LoadSystemLibrary(name);
        if (library.get() == planted.get()) return 1;
    } else if (how == "bypath") {
        library = ui::LoadSystemLibraryByPath(name);
    } else {
        return 2;
    }
    return library ? 0 : 1;
}
