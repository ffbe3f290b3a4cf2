#include "tethra/server_type_box.h"

#include "platform/gui/widgets.h"
#include "tethra/server_types.h"

#include <QSignalBlocker>

namespace tethra {

ServerTypeBox::ServerTypeBox(QWidget *parent)
    : QComboBox(parent)
{
    addItems(serverTypes());
    // A text without an item is shown as the placeholder: in the colour of
    // any other text, since it is the profile's value.
    platform::setColor(this, QPalette::PlaceholderText, palette().color(QPalette::ButtonText));
    setText(initialServerType());
}

QString ServerTypeBox::text() const
{
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void ServerTypeBox::setText(const QString &text)
{
    const QSignalBlocker blocker(this);
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setPlaceholderText(index >= 0 ? QString() : text);
    setCurrentIndex(index);
}

} // namespace tethra
