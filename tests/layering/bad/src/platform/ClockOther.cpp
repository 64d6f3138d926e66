// The other system's side of the seam: never built here, never counted.
