// The vendor library: one C function, exported by name.
extern "C" __declspec(dllexport) int FooAnswer()
{
    return 42;
}
