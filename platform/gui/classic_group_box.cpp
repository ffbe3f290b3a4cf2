#include "platform/gui/classic_group_box.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The classic style measures the caption with the Latin font, but Chinese
// glyphs come from a fallback font that reaches higher and would be cut at
// the box's top edge: caption and frame move down by that much.
int overshoot(const QFontMetrics &metrics, const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    const int above = -metrics.tightBoundingRect(caption).top() - metrics.ascent();
    return above > 0 ? above + 1 : 0; // one more for the smoothed edge
}

class ClassicGroupBoxStyle : public QProxyStyle
{
public:
    ClassicGroupBoxStyle()
        : QProxyStyle(QStyleFactory::create(u"Windows"_s))
    {
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
        const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !box)
            return rect;
        const int drop = overshoot(box->fontMetrics, box->text);
        if (subControl == SC_GroupBoxLabel) {
            rect.translate(0, drop);
            // The caption is clipped to this rectangle, which the style sizes
            // for the Latin font: the fallback glyphs reach further down (their
            // rows were cut, more or fewer of them with the font size and the
            // scale). Half a line more holds them; only the text is drawn here.
            rect.setHeight(rect.height() + box->fontMetrics.height() / 2);
        }
        else if (subControl == SC_GroupBoxFrame && box->text.isEmpty())
            // Without a caption the box is a rule: one etched line along its
            // top edge, not a frame around whatever stands inside it.
            rect.setHeight(2);
        else if (subControl == SC_GroupBoxFrame)
            rect.setTop(drop + box->fontMetrics.height() / 2);
        return rect;
    }
};

} // namespace

void useClassicFrame(QGroupBox *box)
{
    auto *style = new ClassicGroupBoxStyle;
    style->setParent(box);
    box->setStyle(style);
}

} // namespace platform
