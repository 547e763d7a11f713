#include "live/frmWeather.h"

#include "live/Globals.h"
#include "shared/ChildWindow.h"
#include "shared/WeatherFields.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>

namespace {
const QString kScreenSettings = QStringLiteral("SOFTWARE\\Borvenn\\Weather\\ScreenSettings");
// The box's frame and its text margins on both sides.
constexpr int kBoxChrome = 2 * (2 + 2) + 2;

} // namespace

frmWeather::frmWeather(CirrodynState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_load(this, kScreenSettings)
{
    setObjectName("frmWeather");
    setWindowTitle("Weather Information");
    const QFont font("Tahoma", 24);
    auto* grid = new QGridLayout(this);
    int i = 0;
    // Three to a row, in the panel's reading order.
    for (const WeatherField* info : panelFields()) {
        auto* label = new QLabel(QString::fromLatin1(info->label), this);
        label->setObjectName("lbl" + QString::fromLatin1(info->name));
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(this);
        box->setObjectName(info->boxName());
        box->setFont(font);
        box->setToolTip(QString::fromLatin1(info->toolTip));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1String(kWidestValueText))
                           + kBoxChrome);
        label->setBuddy(box);
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
        m_boxes[box->objectName()] = box;
        ++i;
    }
    // Resizing the panel leaves its contents where they are.
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(5, 1);
}

frmWeather::~frmWeather()
{
    if (m_load.isLoaded() && m_state.views.weather == this)
        m_state.views.setWeatherPanel(nullptr);
}

void frmWeather::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmWeather::setBoxText(const QString& box, const QString& text)
{
    // Most values stay the same from one reading to the next; a box re-lays out its text on
    // every setText.
    QLineEdit* edit = this->box(box);
    if (edit && edit->text() != text) {
        edit->setText(text);
        // A value shows from its start: its tail alone would read as another number.
        edit->setCursorPosition(0);
    }
}

QLineEdit* frmWeather::box(const QString& name) const
{
    const auto it = m_boxes.find(name);
    return it == m_boxes.end() ? nullptr : it->second;
}

void frmWeather::load()
{
    if (m_load.load())
        m_state.views.setWeatherPanel(this);
}

void frmWeather::unload()
{
    if (m_load.unload() && m_state.views.weather == this)
        m_state.views.setWeatherPanel(nullptr);
}

void frmWeather::closeEvent(QCloseEvent* event)
{
    unload();
    QWidget::closeEvent(event);
}

QWidget* openWeatherPanel(CirrodynState& state, QMdiArea* area)
{
    if (!weatherPanel(state)) {
        auto* panel = new frmWeather(state);
        QWidget* frame = addChildWindow(area, panel);
        frame->resize(frame->sizeHint());
        panel->load();
    }
    frmWeather* panel = weatherPanel(state);
    showChildWindow(panel);
    return panel;
}

frmWeather* weatherPanel(const CirrodynState& state)
{
    return state.views.bWeatherOpen ? dynamic_cast<frmWeather*>(state.views.weather) : nullptr;
}
