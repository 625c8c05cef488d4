#pragma once
#include <QQuickItem>
#include <atomic>
#include <memory>

class QPainter;
class QSGNode;

// An item showing an opaque picture that is drawn anew many times a second, such as a game board.
//
// A new picture is drawn while the window synchronizes its scene and is handed to the scene as textures of
// horizontal bands (Theme/ImageBands.hpp), swapped into the item's nodes there. The item itself
// never becomes dirty for a new picture: Qt Quick walks the whole item tree for hover on every frame in which
// an item is dirty, which for a picture redrawn 15 times a second costs more than the picture. The bands are
// low enough that the software renderer copies each on the spot instead of waking its thread pool.
// Takes no mouse input. Shows nothing until `hasPicture` is true.
class SwappedPictureItem : public QQuickItem {
    Q_OBJECT
public:
    explicit SwappedPictureItem(QQuickItem* parent = nullptr);
    ~SwappedPictureItem() override;

    // How many pictures were handed to the scene: tests check when a picture is drawn.
    int pictureCount() const { return pictures_; }

protected:
    // Whether there is anything to show; read while the scene synchronizes (the main thread waits then).
    virtual bool hasPicture() const = 0;
    // Draws the whole picture into a canvas of `size` points; called while the scene synchronizes.
    virtual void drawPicture(QPainter& painter, QSizeF size) = 0;
    // A new picture is to be drawn for the next frame.
    void showNewPicture();

    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Bands;
    void watch(QQuickWindow* window);
    void swapIn();

    // The scene's node while it lives (it clears this when it goes, which may be on the scene's thread).
    std::shared_ptr<std::atomic<Bands*>> bands_;
    QMetaObject::Connection synchronizing_;
    bool pending_ = false;
    int pictures_ = 0;
};
