#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace stowa {

// The loader's command button with a small picture at its left. The picture
// sinks while the button is held, and a click reaches the window as the
// object's own clicked, posted, so the action runs after the button's handler
// has returned.
class uo_pcb : public QWidget
{
    Q_OBJECT

public:
    // buttontext and picture_name are the instance's properties; an empty
    // picture_name means no picture. width and height are layout units.
    explicit uo_pcb(const QString &buttontext, const QString &picture_name = QString(), int width = 347,
                    QWidget *parent = nullptr);

    QPushButton *const cb_1;
    QLabel *const p_1;

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void constructor();
    void ue_lbdown();
    void ue_lbup();
    void ue_mousemove(Qt::MouseButtons buttons, const QPoint &pos);
    bool ue_keydown(int key);
    void ue_keyup(int key);
    void cb_1_clicked();
    void pressPicture();
    void releasePicture();

    QString buttontext;
    QString picture_name;
    int icon_text = 6;
    int ii_px = 0;
    int ii_py = 0;
    bool ib_bdwithin = false;
};

} // namespace stowa
