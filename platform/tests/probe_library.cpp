// A library the loader tests load by name.
extern "C" int ProbeAnswer() { return 42; }
