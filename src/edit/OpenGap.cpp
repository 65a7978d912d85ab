#include "OpenGap.h"

#include "RecordStore.h"

#include <string>
#include <vector>

bool openGap(RecordStore& store, int r, Gap where)
{
    const int f = where == Gap::Before ? r : r + 1;
    const int n = store.recordCount();
    if (f < 1 || f > n + 1 || !store.appendBlank())
        return false;
    store.last();
    const int fieldCount = static_cast<int>(store.fields().size());
    std::vector<std::string> moved(static_cast<std::size_t>(fieldCount));
    for (int count = n + 1 - f; count > 0; --count) {
        store.skip(-1);
        for (int field = 1; field <= fieldCount; ++field)
            moved[static_cast<std::size_t>(field - 1)] = store.readField(field);
        store.skip(1);
        if (!store.modify(moved))
            return false;
        store.skip(-1);
    }
    return true;
}
