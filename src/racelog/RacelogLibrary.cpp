// Placeholder until the racelog library has code of its own.
namespace { [[maybe_unused]] int kRacelogLibrary = 0; }
