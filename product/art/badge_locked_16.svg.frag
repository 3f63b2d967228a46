<g>
    <path d="M10.5 11 V8.5 A2 2 0 0 1 14.5 8.5 V11" fill="none" stroke="#3b4152" stroke-width="1.2"/>
    <rect x="8.5" y="10.5" width="7" height="5" fill="#f2b530" stroke="#6b4300"/>
    <rect x="11.5" y="12" width="1" height="2" fill="#5a3900"/>
  </g>
