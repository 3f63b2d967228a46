/* A program with version.dll in its import table: what the import check must refuse. */
#include <windows.h>

int main(void) {
    DWORD unused = 0;
    return GetFileVersionInfoSizeA("kernel32.dll", &unused) ? 0 : 1;
}
