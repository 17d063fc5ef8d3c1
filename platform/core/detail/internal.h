#pragma once
// Every header under a module's detail/ folder and every library backend header includes this
// first. They are the engine's internals: the engine's own sources and its tests see them, while
// the game, the app and the game's tests and benchmarks build against the public headers only.
#ifndef RS_ENGINE_INTERNAL
#error "engine internal header: outside platform/ include only the public headers of its modules"
#endif
