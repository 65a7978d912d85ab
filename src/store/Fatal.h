#pragma once

#include <functional>
#include <string>

namespace store {

// Called with a message naming the database and the record when a stored
// value cannot be read as text (a damaged or foreign file). The program ends
// after it returns.
using FatalHandler = std::function<void(const std::string& message)>;

void setFatalHandler(FatalHandler handler);

// Tells the handler, then ends the program: what the current transaction had
// written is rolled back by SQLite at the next open.
[[noreturn]] void reportFatal(const std::string& message);

} // namespace store
