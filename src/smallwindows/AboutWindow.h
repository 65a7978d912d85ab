#pragma once

#include <QWidget>

// 关于Vandrel: the product's name, version, author, mail address and copyright.
// It has no button; the user closes it through the window frame.
class AboutWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* owner);
};
