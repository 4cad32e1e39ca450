/* Preloaded into the sanitizer test run only: dlclose does nothing, so no
 * shared library is unmapped before the process ends.
 *
 * libVLC unloads its plug-ins (and the libraries they pulled in) when an
 * engine instance is released, while memory those plug-ins set up is still
 * held by their own globals. Once unmapped, LeakSanitizer sees that memory
 * as lost and cannot even name the library it came from, so no
 * suppression could match it. Kept loaded, that memory stays reachable and
 * every remaining report names its library. */
int dlclose(void *handle) {
    (void)handle;
    return 0;
}
