/*
 * Keeps three things in step: the picture shown on the canvas, the map document in memory and its
 * copy on disk. openFor reads the document and openPicture starts a new one; both go through load,
 * and the loader answers later with loaded or failed. Changes to picture, placement, opacity or
 * hiding reach the canvas through showBackground, and the disk through keep. m_kept decides
 * whether keep may write, so a picture that was opened but not yet placed leaves the stored
 * document alone.
 */
#include "map/picture_panel.h"

#include "lang/picture_texts.h"
#include "map/map_canvas.h"
#include "map/place_picture_dialog.h"
#include "widgets/path_text.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace trovela {

namespace {

QString shown(PictureText t, char code) {
    return QString::fromUtf8(pictureText(t, code));
}

// The filter is built from the formats that Qt can read at run time, joined as in "*.png *.jpg". A
// cancelled dialog gives nullopt, and the panel then changes nothing.
std::optional<std::filesystem::path> choosePicture(QWidget* parent, char code) {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << "*." + QString::fromLatin1(format);
    }
    QFileDialog dialog(parent, shown(PictureText::OpenTitle, code));
    dialog.setObjectName("pictureOpenDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(shown(PictureText::OpenFilter, code).arg(patterns.join(' ')));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return qStringToPath(dialog.selectedFiles().constFirst());
}

PictureText failureText(PictureFailure failure) {
    switch (failure) {
    case PictureFailure::Missing:
        return PictureText::Missing;
    case PictureFailure::NotRegularFile:
        return PictureText::NotRegularFile;
    case PictureFailure::TooLarge:
        return PictureText::TooLarge;
    // Unreadable leaves the switch for the return below it, which also answers a value outside the
    // enum.
    case PictureFailure::Unreadable:
        break;
    }
    return PictureText::Unreadable;
}

} // namespace

PicturePanel::PicturePanel(MapCanvas& canvas, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_chooser(choosePicture) {
    setObjectName("mapPicture");
    m_open = new QPushButton(this);
    m_open->setObjectName("mapPictureOpen");
    m_place = new QPushButton(this);
    m_place->setObjectName("mapPicturePlace");
    m_opacityLabel = new QLabel(this);
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName("mapPictureOpacity");
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    m_opacity->setFixedWidth(120);
    m_hide = new QCheckBox(this);
    m_hide->setObjectName("mapPictureHide");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("mapPictureProgress");
    m_progress->setRange(0, 100);
    m_progress->setFixedWidth(120);
    m_progress->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_open);
    layout->addWidget(m_place);
    layout->addWidget(m_opacityLabel);
    layout->addWidget(m_opacity);
    layout->addWidget(m_hide);
    layout->addWidget(m_progress);
    layout->addStretch();

    connect(m_open, &QPushButton::clicked, this, [this] {
        if (auto chosen = m_chooser(window(), m_code)) {
            openPicture(*chosen);
        }
    });
    connect(m_place, &QPushButton::clicked, this, [this] { openPlacing(); });
    // While the slider is dragged each step only redraws; the write waits for sliderReleased, so
    // one drag is one write. Changes by keyboard or wheel come with the slider up and are kept at
    // once.
    connect(m_opacity, &QSlider::valueChanged, this, [this] {
        showBackground();
        if (!m_opacity->isSliderDown()) {
            keep();
        }
    });
    connect(m_opacity, &QSlider::sliderReleased, this, &PicturePanel::keep);
    connect(m_hide, &QCheckBox::toggled, this, &PicturePanel::showBackground);
    connect(&m_loader, &PictureLoader::progressed, this, [this](int percent) {
        m_progress->setValue(percent);
        say({int(PictureText::Loading), QString::number(percent), {}});
    });
    connect(&m_loader, &PictureLoader::loaded, this, &PicturePanel::loaded);
    connect(&m_loader, &PictureLoader::failed, this, &PicturePanel::failed);
    applyTexts();
    // Must come last: openFor sets the state of the controls made above and clears the status.
    openFor({});
}

void PicturePanel::applyTexts() {
    m_open->setText(shown(PictureText::Open, m_code));
    m_place->setText(shown(PictureText::Place, m_code));
    m_opacityLabel->setText(shown(PictureText::Opacity, m_code));
    m_hide->setText(shown(PictureText::Hide, m_code));
}

void PicturePanel::setLanguage(char code) {
    m_code = code;
    applyTexts();
    emit statusChanged(status());
}

// The status is held as a text number and its arguments, not as a finished string, so setLanguage
// can say the same thing in the new language. Both arguments go into one arg call, so a "%2"
// within a path is not taken for a placeholder.
QString PicturePanel::status() const {
    if (m_status.text < 0) {
        return {};
    }
    const QString text = shown(PictureText(m_status.text), m_code);
    return m_status.second.isEmpty() ? text.arg(m_status.first)
                                     : text.arg(m_status.first, m_status.second);
}

void PicturePanel::say(Status status) {
    m_status = std::move(status);
    emit statusChanged(this->status());
}

// Everything of the former map is dropped before the new document is read, so each early return
// below leaves an empty panel with only the open button usable, and that only when there is a
// check.bin.
void PicturePanel::openFor(const std::filesystem::path& checkBin) {
    delete m_dialog;
    m_loader.cancel();
    m_progress->hide();
    m_picture.reset();
    m_picturePath.clear();
    m_document = {};
    m_kept = false;
    m_checkBin = checkBin;
    m_canvas.setBackground({});
    m_open->setEnabled(!checkBin.empty());
    m_place->setEnabled(false);
    m_opacity->setEnabled(false);
    m_hide->setEnabled(false);
    say({});
    if (checkBin.empty()) {
        return;
    }
    auto read = readMapDocument(checkBin);
    const QString documentPath = pathToQString(mapDocumentPath(checkBin));
    if (!read) {
        const Error error = read.error();
        if (error.code == ErrorCode::NotRegularFile) {
            say({int(PictureText::DocumentNotFile), documentPath, {}});
        } else if (error.code == ErrorCode::Malformed) {
            say({int(PictureText::DocumentBad), documentPath, QString::number(error.offset)});
        } else {
            say({int(PictureText::DocumentUnread), documentPath, {}});
        }
        return;
    }
    // Having no document is no error: the panel stays empty and silent until a picture is opened.
    if (!read->has_value()) {
        return;
    }
    m_document = std::move(**read);
    m_kept = true;
    {
        // Without the blocker setValue would run the slider's handler, and with m_kept already
        // true that would write back the document just read.
        const QSignalBlocker quiet(m_opacity);
        m_opacity->setValue(m_document.opacity);
    }
    load(resolvedPicturePath(checkBin, m_document.picture));
}

void PicturePanel::openPicture(const std::filesystem::path& path) {
    if (m_checkBin.empty()) {
        return;
    }
    // The dialog's rows hold pixels of the former picture, so it goes along with the pairs.
    delete m_dialog;
    m_document.picture = storedPicturePath(m_checkBin, path);
    m_document.pairs.clear();
    m_kept = false;
    load(path);
}

void PicturePanel::load(const std::filesystem::path& picture) {
    m_picturePath = picture;
    // Reset before showBackground, which then clears the canvas, so the former picture is not
    // shown under the new one's name while loading.
    m_picture.reset();
    showBackground();
    m_place->setEnabled(false);
    m_progress->setValue(0);
    m_progress->show();
    say({int(PictureText::Loading), QString::number(0), {}});
    m_loader.load(picture);
}

void PicturePanel::loaded(std::shared_ptr<const MapPicture> picture) {
    m_picture = std::move(picture);
    m_progress->hide();
    m_place->setEnabled(true);
    m_opacity->setEnabled(true);
    m_hide->setEnabled(true);
    say({});
    showBackground();
}

// m_picture stays null from load, so the canvas stays bare and placing stays disabled.
void PicturePanel::failed(PictureFailure failure) {
    m_progress->hide();
    say({int(failureText(failure)), pathToQString(m_picturePath), {}});
}

// Needs m_picture, whose size the fallback uses. An unplaced picture has no pairs, so the fit is
// refused and it spans the network.
PicturePlacement PicturePanel::placement() const {
    if (auto fit = fitPlacement(m_document.pairs, m_document.rotation)) {
        return fit->placement;
    }
    const QSize size = m_picture->size();
    return spanningPlacement(size.width(), size.height(), m_canvas.data().bounds);
}

void PicturePanel::showBackground() {
    if (!m_picture) {
        m_canvas.setBackground({});
        return;
    }
    // The slider's 0 to 100 becomes 0 to 1, so 40 gives 0.4. Hiding passes a flag and keeps the
    // picture, so showing it again needs no reading.
    m_canvas.setBackground(
        {m_picture, placement(), m_opacity->value() / 100.0, !m_hide->isChecked()});
}

void PicturePanel::networkChanged() {
    // Only the spanning placement depends on the network's bounds; a picture placed by pairs stays
    // where it is.
    if (m_picture && m_document.pairs.empty()) {
        showBackground();
    }
}

// Pairs that cannot be fitted are turned away before anything changes, so the former placement
// stays in force.
void PicturePanel::place(std::vector<PlacementPair> pairs, bool rotation) {
    if (!fitPlacement(pairs, rotation) || m_checkBin.empty()) {
        return;
    }
    m_document.pairs = std::move(pairs);
    m_document.rotation = rotation;
    // Set before keep, which returns at once without it. keep clears it when the write fails, and
    // the test below then leaves the failure message standing instead of reporting success.
    m_kept = true;
    showBackground();
    keep();
    if (m_kept) {
        say({int(PictureText::Placed), pathToQString(mapDocumentPath(m_checkBin)), {}});
    }
}

void PicturePanel::keep() {
    // Only a placed picture is kept; an opacity change of one is kept with it.
    if (!m_kept || m_checkBin.empty() || m_document.pairs.empty()) {
        return;
    }
    m_document.opacity = m_opacity->value();
    if (!writeMapDocument(m_checkBin, m_document)) {
        // With this cleared, later opacity changes do not try the write again; the next successful
        // place sets it anew.
        m_kept = false;
        say({int(PictureText::NotWritten), pathToQString(mapDocumentPath(m_checkBin)), {}});
    }
}

// An open dialog is brought to the front with its rows as they are; only a new one is filled from
// the document.
PlacePictureDialog* PicturePanel::openPlacing() {
    if (!m_picture) {
        return nullptr;
    }
    if (!m_dialog) {
        m_dialog = new PlacePictureDialog(
            m_canvas, m_code,
            [this](std::vector<PlacementPair> pairs, bool rotation) {
                place(std::move(pairs), rotation);
            },
            this);
        connect(m_dialog, &QDialog::finished, this, [this] {
            // finished is emitted by the dialog itself, so it must outlive this call and is
            // deleted later. The pointer is cleared now, so that the next openPlacing builds a new
            // dialog.
            m_dialog->deleteLater();
            m_dialog = nullptr;
        });
        m_dialog->setPairs(m_document.pairs, m_document.rotation);
    }
    m_dialog->show();
    m_dialog->raise();
    return m_dialog;
}

} // namespace trovela
