#pragma once

// The edit toolbar's buttons (工具条2) by the index its clicked event passes.
enum EditButton
{
    Append = 0,   // 添加
    Edit,         // 编辑
    InsertBefore, // 前插
    InsertAfter,  // 后插
    MoveUp,       // 上移
    MoveDown,     // 下移
    Promote,      // 上调
    Demote,       // 下调
    Delete,       // 删除
    Search,       // 查询
};
