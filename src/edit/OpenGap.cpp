/*
 * Turns a Gap into the record number to free: for r = 3, Before gives 3 and After gives 4.
 */
#include "OpenGap.h"

#include "CatalogueHandle.h"

bool openGap(CatalogueHandle& store, int r, Gap where)
{
    return store.openGap(where == Gap::Before ? r : r + 1);
}
