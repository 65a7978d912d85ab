#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The kinds of field the store knows.
enum class FieldKind { Text = 10, Memo = 12 };

struct FieldDef
{
    std::string name; // GBK
    FieldKind kind = FieldKind::Text;
    int maxLength = 20; // bytes; a Memo field is not limited

    // The length rule: a text field holds at most maxLength bytes, as stored
    // (GBK), and a longer value is refused, never cut. A memo holds any length.
    bool fits(std::string_view value) const
    {
        return kind != FieldKind::Text || value.size() <= static_cast<std::size_t>(maxLength);
    }
};
