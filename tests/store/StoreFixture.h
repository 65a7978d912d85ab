#pragma once

#include "RecordStore.h"

#include <string>
#include <vector>

// Small helpers for tests that build catalogues in a temporary working directory.
namespace fixture {

using Record = std::vector<std::string>;

// Creates and fills `name`.edb with the personal schema (category text 50,
// name text 20, four memos).
bool makeCatalogue(const std::string& name, const std::vector<Record>& records);

// Every record of the current database, fields 1 .. fieldCount.
std::vector<Record> readAll(RecordStore& store);

// Generated entry i (from 1): about 100 per category, realistic GBK sizes.
Record generatedEntry(int i);

} // namespace fixture
