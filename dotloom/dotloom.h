#pragma once

#include "common/image.h"

class ImageWidget;

// The application window, set once by main before any scene runs.
extern ImageWidget* widget;
// The window's framebuffer.
Image& image();

// The demo scenes behind the buttons, in button order: each draws its row
// of SCENES (dotloom/scenes.h) into the window's image and asks the window
// to repaint.
void fewLines();
void manyLines();
void oneTriangle();
void manyTriangles();
void someCircles();
void rainbow();
void drawClock();
void special();

// Adds a button for every row of SCENES, left to right in table order.
void addSceneButtons();

// Creates the window (kept in `widget`, never deleted), shows it and adds
// the scene buttons: everything main does before running the event loop.
void openWindow();
