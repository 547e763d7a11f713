// Placeholder until the graphs library has code of its own.
namespace { [[maybe_unused]] int kGraphsLibrary = 0; }
