/* Stands in for a library planted beside a program. It leaves a file beside
   itself when it gets into the process:
     "<its path>.loaded"  - loaded at run time, named in the program's own
                            import table, or (version.dll) its functions
                            called by the program's own code;
     "<its path>.startup" - pulled in while the process started, by the import
                            table of one of the system's own libraries: Wine's
                            user32 imports version.dll, Windows' does not, and
                            nothing in a program runs early enough to change
                            that. */
#include <windows.h>

static HINSTANCE self;

static void mark(const char* suffix) {
    char path[MAX_PATH + 16];
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    HANDLE file;
    if (n == 0 || n >= MAX_PATH) return;
    lstrcpyA(path + n, suffix);
    file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

/* Whether the program's own import table names this file name. */
static BOOL programImports(const char* name) {
    const BYTE* base = (const BYTE*)GetModuleHandleA(NULL);
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY* dir = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const IMAGE_IMPORT_DESCRIPTOR* d;
    if (!dir->VirtualAddress) return FALSE;
    for (d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + dir->VirtualAddress); d->Name; ++d)
        if (lstrcmpiA((const char*)(base + d->Name), name) == 0) return TRUE;
    return FALSE;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    char path[MAX_PATH];
    DWORD n;
    const char* name;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    self = instance;
    n = GetModuleFileNameA(instance, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    for (name = path + n; name > path && name[-1] != '\\' && name[-1] != '/'; --name) {}
    /* The system hands a non-null reserved pointer to the libraries of the process's start. */
    mark(reserved && !programImports(name) ? ".startup" : ".loaded");
    return TRUE;
}

#ifdef MARKER_VERSION_ENTRIES
/* version.dll's functions, present so that a process whose system libraries
   import them can start with the marker in place. Each reports that there is
   no version information; called from the program's own code they also mark
   the library as let in: under Wine it is already in memory from the start,
   so a later load by bare name hands back this copy without loading anything. */
static void noteCaller(void* returnAddress) {
    HMODULE caller = NULL;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)returnAddress, &caller) &&
        caller == GetModuleHandleA(NULL))
        mark(".loaded");
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
}

#define SIZE_ENTRY(name, text)                             \
    DWORD WINAPI marker##name(text file, LPDWORD handle) { \
        (void)file;                                        \
        if (handle) *handle = 0;                           \
        noteCaller(__builtin_return_address(0));           \
        return 0;                                          \
    }
#define INFO_ENTRY(name, text)                                                   \
    BOOL WINAPI marker##name(text file, DWORD handle, DWORD size, LPVOID data) { \
        (void)file, (void)handle, (void)size, (void)data;                        \
        noteCaller(__builtin_return_address(0));                                 \
        return FALSE;                                                            \
    }
#define QUERY_ENTRY(name, text)                                                      \
    BOOL WINAPI marker##name(LPCVOID block, text sub, LPVOID* value, PUINT length) { \
        (void)block, (void)sub;                                                      \
        if (value) *value = NULL;                                                    \
        if (length) *length = 0;                                                     \
        noteCaller(__builtin_return_address(0));                                     \
        return FALSE;                                                                \
    }
SIZE_ENTRY(GetFileVersionInfoSizeA, LPCSTR)
SIZE_ENTRY(GetFileVersionInfoSizeW, LPCWSTR)
INFO_ENTRY(GetFileVersionInfoA, LPCSTR)
INFO_ENTRY(GetFileVersionInfoW, LPCWSTR)
QUERY_ENTRY(VerQueryValueA, LPCSTR)
QUERY_ENTRY(VerQueryValueW, LPCWSTR)
#endif
