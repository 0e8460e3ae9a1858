// What the double-resolution method knows of each pixel before its last pass, in two planes of two floats:
//   greens        the pixel's own green, and the green at its site;
//   differences   green less red and green less blue at its site.
// Both start one row above the stripe, and reach one column beyond each edge of the picture. Their rows around a seam
// come from the stripe above it.
#define SITE_ROWS_ABOVE 1
#define SITE_ROWS_BELOW 3
#define SEAM_ROWS (SITE_ROWS_ABOVE + SITE_ROWS_BELOW)
#define SITES_MARGIN 1
#define SITES_PITCH(width) ((width) + 2 * SITES_MARGIN)
