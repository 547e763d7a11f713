// Placeholder until the reports library has code of its own.
namespace { [[maybe_unused]] int kReportsLibrary = 0; }
