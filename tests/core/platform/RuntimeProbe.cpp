// A library for the tests of run-time loading: one function that answers a number.
#if defined(_WIN32)
#define PROBE_EXPORT __declspec(dllexport)
#else
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PROBE_EXPORT int ciravo_probe()
{
    return 42;
}
