/*
 * Builds the frameless start-up dialog: a picture label filling the window with two transparent
 * text labels over it. create() fills the texts from the stored agency name and loads the picture,
 * trying the path stored under 杂项/启动背景, then the default picture in the data directory, then none.
 * reject() and closeEvent() are overridden so that neither Escape nor a close request closes it.
 */
#include "foundation/windows/SplashWindow.h"

#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramName.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int splashWidth = 520;
constexpr int splashHeight = 320;

// Gives nothing for an empty path, a file that cannot be opened, or data no image reader decodes;
// the format is detected from the contents, not from the extension.
std::optional<QPixmap> pictureOf(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QPixmap picture;
    if (!picture.loadFromData(file.readAll()) || picture.isNull())
        return std::nullopt;
    return picture;
}

QLabel* overlayLabel(QWidget* parent, const QString& objectName, int pointSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Translucent and transparent, so the picture shows through around the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #7a1020; background: transparent;"));
    return label;
}

} // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("用户登陆窗口"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(splashWidth, splashHeight);
    setStyleSheet(QStringLiteral("SplashWindow { background: #f4ead8; }"));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("图片框1"));
    m_picture->setGeometry(0, 0, splashWidth, splashHeight);
    m_picture->setScaledContents(true);

    m_unitTitle = overlayLabel(this, QStringLiteral("透明标签2"), 22);
    m_banner = overlayLabel(this, QStringLiteral("透明标签1"), 16);
    // The bands scale with the height: 320 * 35 / 100 = 112 puts the title at 112 to 160, and 320
    // * 55 / 100 = 176 puts the banner at 176 to 212.
    m_unitTitle->setGeometry(0, splashHeight * 35 / 100, splashWidth, 48);
    m_banner->setGeometry(0, splashHeight * 55 / 100, splashWidth, 36);
}

bool SplashWindow::create(QString* error)
{
    // On failure `error` comes from readUnitName and neither the texts nor the picture are set.
    const std::optional<QString> unitName = basicsettings::readUnitName(error);
    if (!unitName)
        return false;
    m_unitTitle->setText(basicsettings::unitTitle(*unitName));
    m_banner->setText(programname::shortForm);

    const QString defaultPicture = datastore::dataPath(QStringLiteral("背景.jpg"));
    std::optional<QPixmap> picture
        = pictureOf(datastore::readSetting(QStringLiteral("杂项"), QStringLiteral("启动背景"), defaultPicture));
    // If the stored path is the default itself and fails, the same file is simply tried twice.
    if (!picture)
        picture = pictureOf(defaultPicture);
    // When both tries fail the label gets an empty pixmap, which hasPicture then reports as false.
    m_picture->setPixmap(picture.value_or(QPixmap()));
    return true;
}

bool SplashWindow::hasPicture() const
{
    return !m_picture->pixmap().isNull();
}

// QDialog calls reject() on Escape; the empty body keeps the dialog open.
void SplashWindow::reject() { }

void SplashWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event refuses the window manager's close.
    event->ignore();
}
