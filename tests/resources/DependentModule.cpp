// A module that carries no resources but loads resource_module with it.
extern "C" int dependent_module_marker() { return 1; }
