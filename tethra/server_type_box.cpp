#include "tethra/server_type_box.h"

#include "platform/gui/widgets.h"
#include "tethra/server_types.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

using namespace Qt::StringLiterals;

namespace tethra {

ServerTypeBox::ServerTypeBox(QWidget *parent)
    : QComboBox(parent)
{
    addItems(serverTypes());
    // The layout gives the box the width of the classic control: only the
    // classic frame and arrow leave the longest type room to show whole.
    if (QStyle *classic = QStyleFactory::create(u"Windows"_s)) {
        classic->setParent(this);
        setStyle(classic);
    }
    // A text without an item is shown as the placeholder: in the colour of
    // any other text, since it is the profile's value.
    platform::setColor(this, QPalette::PlaceholderText, palette().color(QPalette::ButtonText));
    setText(initialServerType());
}

bool ServerTypeBox::showsWhole(const QString &text) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().horizontalAdvance(text) <= field.width();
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
