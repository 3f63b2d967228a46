/* Fileoperation.DLL only carries icons; its entry point just accepts every load. */
int __stdcall FileoperationEntry(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}
