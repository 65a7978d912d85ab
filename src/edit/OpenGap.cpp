#include "OpenGap.h"

#include "RecordStore.h"

bool openGap(RecordStore& store, int r, Gap where)
{
    return store.openGap(where == Gap::Before ? r : r + 1);
}
