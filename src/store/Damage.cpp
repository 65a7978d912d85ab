#include "Damage.h"

namespace store {

namespace {

DamageHandler& handler()
{
    static DamageHandler installed;
    return installed;
}

} // namespace

void setDamageHandler(DamageHandler installed)
{
    handler() = std::move(installed);
}

void reportDamage(const std::string& alias, const std::string& message)
{
    if (handler())
        handler()(alias, message);
}

} // namespace store
