<g>
    <path d="M31 35 V31 A5 5 0 0 1 41 31 V35" fill="none" stroke="#3b4152" stroke-width="5.5"/>
    <path d="M31 35 V31 A5 5 0 0 1 41 31 V35" fill="none" stroke="#dfe3ee" stroke-width="2.5"/>
    <rect x="26.5" y="33.5" width="19" height="13" rx="2" fill="#f2b530" stroke="#6b4300"/>
    <rect x="26.5" y="33.5" width="19" height="5" rx="2" fill="#ffd966"/>
    <circle cx="36" cy="39" r="2.2" fill="#5a3900"/>
    <rect x="35" y="40" width="2" height="4" fill="#5a3900"/>
  </g>
