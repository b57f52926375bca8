// Placeholder until the sparse LU layer lands.
