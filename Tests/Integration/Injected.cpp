// A library that brings code from outside the bundle into a client: preloaded,
// loaded as an audit module, or opened at run time. It does nothing.
extern "C" {
// What the loader asks of an audit module before it uses it.
unsigned la_version(unsigned version) {
    return version;
}
}
