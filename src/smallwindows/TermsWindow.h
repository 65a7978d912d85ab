#pragma once

#include <QWidget>

// 许可协议: the terms of use in three clauses; 同意 closes the window.
// Agreeing is recorded nowhere.
class TermsWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit TermsWindow(QWidget* owner);
};
