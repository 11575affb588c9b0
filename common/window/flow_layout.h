#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right in rows at their preferred sizes and
// starts a new row where the next item would not fit, so that no item is
// ever squeezed and the layout asks its widget for no more width than its
// widest item: the rows follow the width (heightForWidth) instead. Items
// aligned Qt::AlignRight go to the right end of their row, after a gap.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr);
  ~FlowLayout() override;

  // Places `widget` before item `index`, or last when index is count().
  void insertWidget(int index, QWidget* widget, Qt::Alignment alignment = {});

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int horizontalSpacing() const;
  int verticalSpacing() const;
  // Lays the items out in `rect`, moving them only when `apply`; returns
  // the height the rows take, margins included.
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> m_items;
};
