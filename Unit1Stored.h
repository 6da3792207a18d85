#pragma once
// Form1's stored data beyond its plain settings: the seven images of
// DXImageList1 and the key table of DXInput1. TForm1's constructor hands them
// to the components as it makes them; tests that need the program's own
// images or keys take them from here.

#include "input/KeyTable.h"
#include "render/ImageList.h"

// Appends the seven images t1 ... t6 and back, with their settings and
// pictures, to an image list that holds none yet.
void LoadForm1Images(TDXImageList& list);

// DXInput1's key table as the form stores it.
input::StoredKeyAssigns Form1KeyAssigns();
