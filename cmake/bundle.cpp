// libvek is made of the project's static libraries (see vek_add_bundle in Vek.cmake); a shared
// library needs one source of its own.
