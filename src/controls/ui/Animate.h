#pragma once
// A small looping animation (the clip of a resource), shown still while inactive.
#include <QWidget>

class QSvgRenderer;

namespace zq {

class TAnimate : public QWidget
{
    Q_OBJECT
public:
    explicit TAnimate(QWidget *parent = nullptr);
    ~TAnimate() override;

    // Loads the clip at a resource path; false (and a blank control) when it cannot be read.
    bool LoadClip(const QString &path);
    bool HasClip() const;
    void SetActive(bool active);
    bool Active() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_clip = nullptr;
    bool m_active = false;
};

} // namespace zq
