1 nan inf -inf 1e39 -1e39 0 0 0 0
2 1 2 3