#pragma once

#include <QComboBox>

namespace tethra {

// The server-type drop-down list. It offers the server types, and it can also
// show a stored type that is none of them (such as "ODBC") as its text.
class ServerTypeBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ServerTypeBox(QWidget *parent = nullptr);

    // The text shown: the chosen item, or the stored type that is no item.
    QString text() const;
    // Chooses the item of exactly that text, or shows the text without an item.
    // Does not count as the user's choice.
    void setText(const QString &text);
    // Whether text fits the box's text area uncut.
    bool showsWhole(const QString &text) const;
};

} // namespace tethra
