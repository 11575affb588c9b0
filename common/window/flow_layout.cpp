#include "common/window/flow_layout.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::insertWidget(int index, QWidget* widget,
                              Qt::Alignment alignment) {
  addChildWidget(widget);
  auto* item = new QWidgetItem(widget);
  item->setAlignment(alignment);
  m_items.insert(std::clamp(index, 0, int(m_items.size())), item);
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int FlowLayout::count() const { return int(m_items.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < count() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
  // One item per row at worst, each at its preferred size.
  QSize size;
  for (const QLayoutItem* item : m_items) {
    if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
  }
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(),
                      margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
  // Everything on one row.
  int width = 0, height = 0;
  for (const QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    if (width > 0) width += horizontalSpacing();
    width += item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(),
          height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

namespace {

// The spacing a style puts between two push buttons.
int styleSpacing(const QWidget* widget, QStyle::PixelMetric metric,
                 Qt::Orientation orientation) {
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const int spacing = style->pixelMetric(metric, nullptr, widget);
  return spacing >= 0 ? spacing
                      : style->layoutSpacing(QSizePolicy::PushButton,
                                             QSizePolicy::PushButton,
                                             orientation, nullptr, widget);
}

}  // namespace

int FlowLayout::horizontalSpacing() const {
  return spacing() >= 0
             ? spacing()
             : styleSpacing(parentWidget(), QStyle::PM_LayoutHorizontalSpacing,
                            Qt::Horizontal);
}

int FlowLayout::verticalSpacing() const {
  return spacing() >= 0
             ? spacing()
             : styleSpacing(parentWidget(), QStyle::PM_LayoutVerticalSpacing,
                            Qt::Vertical);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int across = horizontalSpacing(), down = verticalSpacing();

  // Rows of the shown items: a row takes items while they fit, and always
  // at least one.
  std::vector<std::vector<QLayoutItem*>> rows;
  int rowWidth = 0;
  for (QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const int width = item->sizeHint().width();
    if (rows.empty() || rowWidth + across + width > area.width()) {
      rows.emplace_back();
      rowWidth = width;
    } else {
      rowWidth += across + width;
    }
    rows.back().push_back(item);
  }

  int y = area.top();
  for (const auto& row : rows) {
    int height = 0;
    for (const QLayoutItem* item : row) {
      height = std::max(height, item->sizeHint().height());
    }
    if (apply) {
      // Left-aligned items from the left edge, the rest from the right one.
      const auto right =
          std::find_if(row.begin(), row.end(), [](const QLayoutItem* item) {
            return item->alignment() & Qt::AlignRight;
          });
      int x = area.left();
      for (auto it = row.begin(); it != right; ++it) {
        const QSize size = (*it)->sizeHint();
        (*it)->setGeometry(QRect(QPoint(x, y + height - size.height()), size));
        x += size.width() + across;
      }
      x = area.right() + 1;
      for (auto it = row.end(); it != right;) {
        --it;
        const QSize size = (*it)->sizeHint();
        x -= size.width();
        (*it)->setGeometry(QRect(QPoint(x, y + height - size.height()), size));
        x -= across;
      }
    }
    y += height + down;
  }
  if (!rows.empty()) y -= down;
  return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}
