#pragma once

#include <functional>

#include "common/image.h"

class ImageWidget;

// The application window, set once by main before any scene runs.
extern ImageWidget* widget;
// The window's framebuffer.
Image& image();

// The demo scenes as functions without arguments, for code that runs one
// in the window: each draws the scene of the same name (dotloom/scenes.h)
// into the window's image and asks the window to repaint, as its button
// does.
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

// Creates the window (kept in `widget`, never deleted), runs `beforeShow`
// if given (main starts the live rebuild there, which must have the window
// before it shows), shows it and adds the scene buttons.
void openWindow(const std::function<void()>& beforeShow = {});
