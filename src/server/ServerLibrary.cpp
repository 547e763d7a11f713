// Placeholder until the server library has code of its own.
namespace { [[maybe_unused]] int kServerLibrary = 0; }
