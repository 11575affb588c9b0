#pragma once

#include "common/image.h"

class ImageWidget;

// The application window, set once by main before any scene runs.
extern ImageWidget* widget;
// The window's framebuffer.
Image& image();

// The demo scenes behind the buttons, in button order. Each clears the
// image, draws its picture and asks the window to repaint.
void fewLines();
void manyLines();
void oneTriangle();
void manyTriangles();
void someCircles();
void rainbow();
void drawClock();
void special();

// Adds the scene buttons to the window, left to right in the order above.
void addSceneButtons();

// Creates the window (kept in `widget`, never deleted), shows it and adds
// the scene buttons: everything main does before running the event loop.
void openWindow();

// The clock face at the given local time of day; drawClock shows now.
void drawClockAt(int hour, int minute, int second);
