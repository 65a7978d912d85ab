#pragma once

#include <functional>
#include <string>

namespace store {

// Called when a database turns out damaged while in use: a page that can't be
// read, records that are no longer numbered 1 .. N, a value that is not text.
// The database then reads as empty from the damaged place on and refuses
// every write; the handler decides what the user sees. It is called while the
// store is at work, so it must not close the database itself.
using DamageHandler = std::function<void(const std::string& alias, const std::string& message)>;

void setDamageHandler(DamageHandler handler);
void reportDamage(const std::string& alias, const std::string& message);

} // namespace store
