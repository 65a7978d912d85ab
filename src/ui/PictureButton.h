#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace ui {

// A button drawn entirely from four pictures: normal, hot (mouse over),
// pressed and disabled.
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum Look
    {
        Normal,
        Hot,
        Pressed,
        Disabled
    };

    explicit PictureButton(QWidget* parent = nullptr);

    void setPicture(Look look, const QPixmap& picture);
    QPixmap picture(Look look) const;
    Look currentLook() const;

    // The four looks of a button that shows `words`: blue words on a light face,
    // an orange frame when hot, a darker face when pressed, grey words when disabled.
    // The words keep a pixel of face between them and the frame.
    static QPixmap wordsPicture(const QString& words, QSize size, Look look);
    // The font the words are drawn in: the application's, at its size or
    // smaller where the picture is too low for that.
    static QFont wordsFont(const QString& words, QSize size);
    void setWords(const QString& words);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    mutable QPixmap m_pictures[4]; // for words: drawn when first wanted
    bool m_hot = false;
    QString m_words;
    bool m_drawsWords = false; // the pictures show m_words and follow the size
};

} // namespace ui
