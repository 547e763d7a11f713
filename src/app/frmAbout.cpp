/*
 * Builds the about dialog and routes its links to the user's browser. The EULA and help buttons
 * both open local pages through openHelpPage, which shows a box naming the path when no browser
 * takes the page. The web label acts as a link through the dialog's own event filter, which also
 * moves focus off the credits. The help file path given at construction is kept and is the base
 * for both pages.
 */
#include "app/frmAbout.h"

#include "app/Pictures.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "shared/Support.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

// Keeps the help file's folder and puts license.html in it; for example, help/index.html gives
// help/license.html.
QString licensePageOf(const QString& helpFile)
{
    return QFileInfo(helpFile).dir().filePath(QStringLiteral("license.html"));
}

void openHelpPage(const QString& page)
{
    // When the browser takes the page, nothing more is shown.
    if (openInBrowser(QUrl::fromLocalFile(page)))
        return;
    // Native separators show the path as the platform writes it, ready to type or paste into a
    // browser by hand.
    MsgBox("No web browser could be started for the help. Open this page in a browser:\n"
               + QDir::toNativeSeparators(page),
           vbInformation, "Cirrodyn - Help");
}

frmAbout::frmAbout(const QString& helpFile, QWidget* parent) : QDialog(parent), m_helpFile(helpFile)
{
    // Every widget gets an object name, so it can be looked up by name later.
    setObjectName("frmAbout");
    setWindowTitle("About Cirrodyn");

    auto* picLogo = new QLabel(this);
    picLogo->setObjectName("picLogo");
    picLogo->setPixmap(QPixmap::fromImage(logoPicture(72)));
    picLogo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* frame = new QGroupBox("Cirrodyn Software", this);
    frame->setObjectName("Frame1");
    auto* grid = new QGridLayout(frame);
    // Each label is created as a child of the group box, which then owns it; the grid only places
    // it.
    auto label = [frame](const char* name, const QString& text) {
        auto* l = new QLabel(text, frame);
        l->setObjectName(name);
        return l;
    };
    lblVersion = label("lblVersion", "Cirrodyn " + GetVersionString());
    lblSoftwareType = label("lblSoftwareType", "Ferrand & Lobb Motorsports");
    lblBorvennInstrument = label("lblBorvennInstrument", "www.borvenn.example");
    // The label is styled and given a cursor to look like a link. The event filter installed next
    // turns a mouse release on it into lblBorvennInstrumentClick.
    lblBorvennInstrument->setStyleSheet("color: blue; text-decoration: underline;");
    lblBorvennInstrument->setCursor(Qt::PointingHandCursor);
    lblBorvennInstrument->installEventFilter(this);
    lblLicense = label("lblLicense", "GPL-3.0-or-later: free software, without any warranty.");
    txtSpecialThanks = new QPlainTextEdit(frame);
    txtSpecialThanks->setObjectName("txtSpecialThanks");
    txtSpecialThanks->setReadOnly(true);
    txtSpecialThanks->setPlainText(
        "The racers at the track who tested every build with their own cars and their own "
        "weather.\nThe people behind Qt, QCustomPlot and LibreOffice.");
    txtSpecialThanks->setMaximumHeight(84);
    // The same filter sees this box's focus-in, so focus can be handed on to Cancel.
    txtSpecialThanks->installEventFilter(this);
    grid->addWidget(label("Label1", "Version:"), 0, 0);
    grid->addWidget(lblVersion, 0, 1);
    grid->addWidget(label("Label2", "Developed By:"), 1, 0);
    grid->addWidget(lblSoftwareType, 1, 1);
    grid->addWidget(label("Label4", "Controled By:"), 2, 0);
    grid->addWidget(lblBorvennInstrument, 2, 1);
    grid->addWidget(label("Label5", "License:"), 3, 0);
    grid->addWidget(lblLicense, 3, 1);
    grid->addWidget(label("Label3", "Special Thanks To:"), 4, 0, Qt::AlignTop);
    grid->addWidget(txtSpecialThanks, 4, 1);
    auto* lblCopyright = new QLabel(
        "Copyright (C) Borvenn and Ferrand & Lobb Motorsports. Cirrodyn is free software under the "
        "GNU General Public License, version 3 or any later version.",
        this);
    lblCopyright->setObjectName("lblCopyright");
    lblCopyright->setWordWrap(true);

    cmdEula = new QPushButton("EULA...", this);
    cmdEula->setObjectName("cmdEula");
    cmdEula->setToolTip("End User License Agreement");
    // Auto-default is off on every button except OK, so Enter triggers OK even when another button
    // has focus.
    cmdEula->setAutoDefault(false);
    cmdHep = new QPushButton("&Help...", this);
    cmdHep->setObjectName("cmdHep");
    cmdHep->setToolTip("Integrated Help System");
    cmdHep->setAutoDefault(false);
    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    connect(cmdEula, &QPushButton::clicked, this, &frmAbout::cmdEulaClick);
    connect(cmdHep, &QPushButton::clicked, this, &frmAbout::cmdHepClick);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Escape rejects the dialog, which is what Cancel does.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(picLogo);
    top->addWidget(frame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdEula);
    buttons->addWidget(cmdHep);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblCopyright);
    layout->addLayout(buttons);

    // The dialog is sized first so that width() and height() are its laid-out size when centred.
    // For example, a 400x300 dialog on a 1920x1080 screen at 0,0 moves to 760,390. The whole
    // screen geometry is used, not just the available area.
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
}

void frmAbout::cmdEulaClick()
{
    openHelpPage(licensePageOf(m_helpFile));
}

void frmAbout::cmdHepClick()
{
    openHelpPage(m_helpFile);
}

void frmAbout::lblBorvennInstrumentClick()
{
    // Unlike the help pages, this address shows no box when no browser starts.
    openInBrowser(QUrl(QString::fromLatin1(kMakerWebAddress)));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblBorvennInstrument && event->type() == QEvent::MouseButtonRelease) {
        lblBorvennInstrumentClick();
        // Returning true consumes the release, so the click fires once, on release rather than on
        // press.
        return true;
    }
    // The credits are read, not edited: the focus goes on to Cancel.
    if (watched == txtSpecialThanks && event->type() == QEvent::FocusIn) {
        cmdCancel->setFocus(Qt::TabFocusReason);
        // Returning false still lets the text box handle its focus-in before focus moves on.
        return false;
    }
    return QDialog::eventFilter(watched, event);
}
