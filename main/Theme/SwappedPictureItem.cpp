#include "Theme/SwappedPictureItem.hpp"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Theme/ImageBands.hpp"
#include "util/rounding.hpp"

// The item's node: the picture, and one image node a band showing it. An identity transform rather than a plain
// node: the software renderer finds where a node added later lies through its parent's transform.
//
// Each band's texture is made from the rows of the picture it shows, without copying them where the scene can
// use them in place (the software renderer does): the picture is drawn into the same memory frame after frame
// and lives as long as the textures, which never outlive the node.
struct SwappedPictureItem::Bands : QSGTransformNode {
    explicit Bands(std::shared_ptr<std::atomic<Bands*>> link) : link_(std::move(link)) { *link_ = this; }

    ~Bands() override {
        Bands* self = this;
        link_->compare_exchange_strong(self, nullptr);  // a node made since for another window stays
        clear();
    }

    void clear() {
        while (!textures_.empty()) dropLastBand();
    }

    // The picture to draw into, `pixels` large at `ratio`; a new size makes new memory, so the bands go first.
    QImage& canvas(QSize pixels, double ratio) {
        if (picture_.size() != pixels) {
            clear();
            picture_ = QImage(pixels, QImage::Format_RGB32);
        }
        picture_.setDevicePixelRatio(ratio);
        return picture_;
    }

    // Shows the picture as drawn now over `size` points.
    void show(QQuickWindow& window, QSizeF size) {
        const double ratio = picture_.devicePixelRatio();
        const std::vector<QRectF> bands = imagebands::bandsOf(size);
        while (textures_.size() > bands.size()) dropLastBand();
        for (std::size_t k = 0; k < bands.size(); ++k) {
            const QRectF& place = bands[k];
            const int firstRow = std::min(picture_.height() - 1, rounding::to_int<int>(std::round(place.top() * ratio)));
            const int endRow = std::min(picture_.height(), rounding::to_int<int>(std::round(place.bottom() * ratio)));
            const QImage rows(picture_.constScanLine(firstRow), picture_.width(), std::max(endRow - firstRow, 1),
                              picture_.bytesPerLine(), picture_.format());
            std::unique_ptr<QSGTexture> texture(window.createTextureFromImage(rows));
            const bool made = k >= textures_.size();
            QSGImageNode* band = made ? window.createImageNode() : static_cast<QSGImageNode*>(childAtIndex(int(k)));
            band->setFiltering(QSGTexture::Nearest);
            band->setRect(place);
            band->setTexture(texture.get());
            band->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
            // A band joins the scene only once it has its texture.
            if (made) {
                appendChildNode(band);
                textures_.push_back(std::move(texture));
            } else {
                textures_[k] = std::move(texture);
            }
        }
    }

private:
    // An image node goes before the texture it shows.
    void dropLastBand() {
        QSGNode* band = lastChild();
        removeChildNode(band);
        delete band;
        textures_.pop_back();
    }

    std::shared_ptr<std::atomic<Bands*>> link_;
    QImage picture_;
    std::vector<std::unique_ptr<QSGTexture>> textures_;
};

SwappedPictureItem::SwappedPictureItem(QQuickItem* parent)
    : QQuickItem(parent), bands_(std::make_shared<std::atomic<Bands*>>(nullptr)) {
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

SwappedPictureItem::~SwappedPictureItem() { QObject::disconnect(synchronizing_); }

void SwappedPictureItem::showNewPicture() {
    pending_ = true;
    if (bands_->load() == nullptr) update();  // no node yet: the scene makes one
    else if (window() && isVisible()) window()->update();
}

QSGNode* SwappedPictureItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* bands = static_cast<Bands*>(old);
    if (width() <= 0 || height() <= 0) {
        delete bands;
        return nullptr;
    }
    if (bands == nullptr) bands = new Bands(bands_);
    pending_ = true;  // new, or new in size: the picture follows once the scene is synchronized
    return bands;
}

void SwappedPictureItem::swapIn() {
    Bands* bands = bands_->load();
    if (!pending_ || bands == nullptr || window() == nullptr || !isVisible()) return;
    pending_ = false;
    if (!hasPicture()) {
        bands->clear();
        return;
    }
    const double ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels(rounding::to_int<int>(std::ceil(width() * ratio)), rounding::to_int<int>(std::ceil(height() * ratio)));
    {
        QPainter painter(&bands->canvas(pixels, ratio));
        drawPicture(painter, size());
    }
    bands->show(*window(), size());
    ++pictures_;
}

void SwappedPictureItem::watch(QQuickWindow* window) {
    QObject::disconnect(synchronizing_);
    if (window)
        synchronizing_ = connect(window, &QQuickWindow::afterSynchronizing, this, [this] { swapIn(); }, Qt::DirectConnection);
}

void SwappedPictureItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        watch(value.window);
        update();
    } else if (change == ItemVisibleHasChanged && value.boolValue) {
        showNewPicture();
    }
}

void SwappedPictureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}
