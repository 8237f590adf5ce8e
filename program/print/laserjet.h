#pragma once
// A copy of the whole graphics screen for a LaserJet-class printer, as PCL raster
// graphics on the standard printer stream.

void LJ_Graphic();
